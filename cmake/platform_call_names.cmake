# Writes the names of the platform calls, every function the headers in
# platform/ declare, as a C++ table for the test double (host/tavrin/fake.cc),
# so that a new platform call is known to it as soon as its header declares it.
#
#   cmake -DOUT=file.cc -DHEADERS="a.h|b.h" -P platform_call_names.cmake
include(${CMAKE_CURRENT_LIST_DIR}/platform_symbols.cmake)
platform_symbols("${HEADERS}" names objects)
set(text "// Generated from the headers in platform/ by cmake/platform_call_names.cmake.\n")
string(APPEND text "// A platform call is added by declaring it there, nothing else.\n")
string(APPEND text "#include \"call_names.h\"\n\nnamespace tavrin_impl {\n\nconst char *const platform_call_names[] = {\n")
foreach(name ${names})
  string(APPEND text "    \"${name}\",\n")
endforeach()
string(APPEND text "    nullptr,\n};\n\n} // namespace tavrin_impl\n")
write_if_changed(${OUT} "${text}")
