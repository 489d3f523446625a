# Writes the kit's view of the platform library: for every call and object
# the headers in platform/ declare, a pointer that the kit fills with dlsym
# from the library it checks, and a macro that sends each use of the name
# through that pointer. The kit links no libtavrin.so, so a library without a
# call still loads it (with glibc and with musl alike); a check that needs a
# missing call is reported, not run.
#
#   cmake -DHEADER=kit_platform.h -DSOURCE=kit_platform.c -DHEADERS="a.h|b.h" -P platform_calls.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/platform_symbols.cmake)
platform_symbols("${HEADERS}" calls objects)
string(REPLACE "|" ";" HEADERS "${HEADERS}")
set(names ${calls})
while(objects)
  list(POP_FRONT objects type name)
  list(APPEND names ${name})
endwhile()

set(head "/* Generated from the headers in platform/ by kit/platform_calls.cmake. */\n")
set(text "${head}#ifndef KIT_PLATFORM_H\n#define KIT_PLATFORM_H\n\n#include <stddef.h>\n\n")
foreach(header ${HEADERS})
  get_filename_component(file ${header} NAME)
  string(APPEND text "#include \"${file}\"\n")
endforeach()
string(APPEND text "\n/* Each platform name, after the headers declared it, stands for what its\n")
string(APPEND text " * pointer points to: null until the library is loaded, and for good when\n")
string(APPEND text " * the library lacks it. */\n")
foreach(name ${names})
  string(APPEND text "extern __typeof__(&${name}) kit_call_${name};\n#define ${name} (*kit_call_${name})\n")
endforeach()
string(APPEND text "
/* The pointers by name, for the loader: the pointer at `slot` is `size`
 * bytes, filled with the address dlsym gives. */
struct kit_symbol {
    const char *name;
    void *slot;
    size_t size;
};
extern const struct kit_symbol kit_symbols[];
extern const size_t kit_symbol_count;

#endif
")
write_if_changed(${HEADER} "${text}")

set(text "${head}#include \"kit_platform.h\"\n\n")
foreach(name ${names})
  string(APPEND text "__typeof__(kit_call_${name}) kit_call_${name};\n")
endforeach()
string(APPEND text "\nconst struct kit_symbol kit_symbols[] = {\n")
foreach(name ${names})
  string(APPEND text "    {\"${name}\", &kit_call_${name}, sizeof kit_call_${name}},\n")
endforeach()
string(APPEND text "};\nconst size_t kit_symbol_count = sizeof kit_symbols / sizeof kit_symbols[0];\n")
write_if_changed(${SOURCE} "${text}")
