// The text of a parameter file for a tree of sections.
#pragma once

#include <string>

#include "tavrin_param.h"

namespace tavrin_impl {
namespace param {

// Appends the file form of every section of `root` to *out. False with a
// reason in *why when the registered tree is broken.
bool format_tree(const txt_list &root, std::string *out, std::string *why);

} // namespace param
} // namespace tavrin_impl
