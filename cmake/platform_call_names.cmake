# Writes the names of the platform calls, every function the headers in
# platform/ declare, as a C++ table for the test double (host/tavrin/fake.cc),
# so that a new platform call is known to it as soon as its header declares it.
#
#   cmake -DOUT=file.cc -DHEADERS="a.h|b.h" -P platform_call_names.cmake
set(names "")
string(REPLACE "|" ";" HEADERS "${HEADERS}")
foreach(header ${HEADERS})
  file(STRINGS ${header} lines)
  foreach(line IN LISTS lines)
    # A declaration starts at the line's first column with its return type;
    # comments, macros, typedefs and inline helpers do not.
    if(line MATCHES "^(static|typedef|extern)[ \t]")
      continue()
    endif()
    if(line MATCHES "^[A-Za-z_][A-Za-z0-9_ ]*[ *]\\**([A-Za-z_][A-Za-z0-9_]*)\\(")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "// Generated from the headers in platform/ by cmake/platform_call_names.cmake.\n")
string(APPEND text "// A platform call is added by declaring it there, nothing else.\n")
string(APPEND text "#include \"call_names.h\"\n\nnamespace tavrin_impl {\n\nconst char *const platform_call_names[] = {\n")
foreach(name ${names})
  string(APPEND text "    \"${name}\",\n")
endforeach()
string(APPEND text "    nullptr,\n};\n\n} // namespace tavrin_impl\n")
# Rewritten only when it changes, so that a comment edit rebuilds nothing.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
