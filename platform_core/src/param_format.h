// The text of a parameter file for a tree of sections.
#pragma once

#include "tavrin_param.h"
#include "text_out.h"

namespace core {
namespace param {

// Appends the file form of every section of `root` to *out. False with the
// reason set (set_error) when the registered tree is broken.
bool format_tree(const txt_list &root, text_out *out);

} // namespace param
} // namespace core
