// Whether the daemon holds its parameter file: one it could not read stands
// at the path and no name can take it aside, so no save replaces it and
// settings are not being saved.
#pragma once

namespace tool {

// A directory at both names the daemon keeps files under: the rename that
// keeps a file aside fails for each.
bool kept_names_in_the_way();
// The daemon's file is held: present, refused by the daemon's sections, and
// no name can take it aside.
bool daemon_file_held();
// The line that says so (to standard error), naming why and what to do.
void say_settings_not_saved(const char *tool_name);

} // namespace tool
