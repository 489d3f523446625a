# Writes the sources of the link-only libtavrin.so: every call and object
# that the headers in platform/ declare, so that programs and libraries link
# before the maker's library is at hand. It is never meant to run: each call
# traps. The calls are defined without the headers (a link needs only their
# names), the objects with them (a program copies an object by its size).
#
#   cmake -DCALLS=calls.c -DOBJECTS=objects.c -DHEADERS="a.h|b.h" -P tavrin_link_stub.cmake
include(${CMAKE_CURRENT_LIST_DIR}/platform_symbols.cmake)
platform_symbols("${HEADERS}" calls objects)
string(REPLACE "|" ";" HEADERS "${HEADERS}")

set(head "/* Generated from the headers in platform/ by cmake/tavrin_link_stub.cmake:\n")
string(APPEND head " * part of a library to link against, never to run. */\n\n")

set(text "${head}")
foreach(call ${calls})
  string(APPEND text "void ${call}(void);\nvoid ${call}(void) { __builtin_trap(); }\n")
endforeach()
write_if_changed(${CALLS} "${text}")

set(text "${head}")
foreach(header ${HEADERS})
  get_filename_component(name ${header} NAME)
  string(APPEND text "#include \"${name}\"\n")
endforeach()
string(APPEND text "\n")
while(objects)
  list(POP_FRONT objects type name)
  string(APPEND text "${type}${name};\n")
endwhile()
write_if_changed(${OBJECTS} "${text}")
