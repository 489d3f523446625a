# The symbols of the platform interface, read from the headers in platform/:
# every function they declare (into `calls`) and every object they declare
# extern (into `objects`, as "type;name" pairs). Shared by the test double's
# call names and the link-only libtavrin.so.
#
#   include(platform_symbols.cmake)
#   platform_symbols("a.h;b.h" calls objects)
function(platform_symbols headers calls_var objects_var)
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
