# The symbols of the platform interface, read from the headers in platform/:
# every function they declare (into `calls`) and every object they declare
# extern (into `objects`, as "type;name" pairs). Shared by the generators of
# the test double's call names and of the link-only libtavrin.so; the kit's
# coverage check reads the names from that library.
#
#   include(platform_symbols.cmake)
#   platform_symbols("a.h|b.h" calls objects)    # the headers as -DHEADERS gives them
#   write_if_changed(path "${text}")
function(platform_symbols header_line calls_var objects_var)
  string(REPLACE "|" ";" headers "${header_line}")
  set(calls "")
  set(objects "")
  foreach(header ${headers})
    file(STRINGS ${header} lines)
    foreach(line IN LISTS lines)
      # A declaration starts at the line's first column with its return type;
      # comments, macros, typedefs and inline helpers do not.
      if(line MATCHES "^extern[ \t]+([A-Za-z_][A-Za-z0-9_ ]*[ *]\\**)([A-Za-z_][A-Za-z0-9_]*);")
        list(APPEND objects "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
      elseif(line MATCHES "^(static|typedef|extern)[ \t]")
        continue()
      elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_ ]*[ *]\\**([A-Za-z_][A-Za-z0-9_]*)\\(")
        list(APPEND calls ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES calls)
  list(SORT calls)
  set(${calls_var} ${calls} PARENT_SCOPE)
  set(${objects_var} ${objects} PARENT_SCOPE)
endfunction()

# Writes `text` to `path` only when it differs, so that a comment edit in a
# header rebuilds nothing.
function(write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()
