// The time that the programs one IPC request's handler runs may take
// together (CGI_REQUEST_LIMIT): the server opens it before the handler and
// closes it after, and call_cgi ends a program at the budget's end when that
// comes before the program's own limit.
#pragma once

namespace core {

void call_budget_begin();
void call_budget_end();

} // namespace core
