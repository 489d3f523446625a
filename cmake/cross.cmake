# Cross build with any GCC cross toolchain: Debian's (the mipsel presets) or
# a router maker's SDK.
#
#   cmake -S . -B build/router -DCMAKE_TOOLCHAIN_FILE=cmake/cross.cmake \
#         -DCROSS_PREFIX=/opt/sdk/bin/mipsel-openwrt-linux-musl- -DCROSS_SYSROOT=/opt/sdk/sysroot
#
# CROSS_PREFIX    the tools' common prefix, with their folder when they are
#                 not on PATH: PREFIXgcc, PREFIXg++, PREFIXstrip. Its first
#                 word is the target processor (mipsel-...).
# CROSS_SYSROOT   the target's root with its C library, kernel headers and
#                 libraries (libnl, the maker's libtavrin). Without it the
#                 toolchain's own search paths apply, as on Debian: there the
#                 target's -dev packages live in /usr/lib/TRIPLET.
# CROSS_FLAGS     more flags for every compile and link (a ;-list), for
#                 example the specs file of Debian's musl.
# CROSS_KERNEL_HEADERS  a folder whose linux/, asm/ and asm-generic/ the C
#                 library lacks (Debian's musl has none); those three alone
#                 are searched after the C library's headers.
# CROSS_EMULATOR  how to run a target program here (a ;-list); default
#                 qemu-PROCESSOR, with the sysroot as its root when given.
set(CROSS_PREFIX "" CACHE STRING "Cross tools' prefix, e.g. mipsel-linux-gnu-")
set(CROSS_SYSROOT "" CACHE PATH "Target root (headers and libraries); empty: the toolchain's own")
set(CROSS_FLAGS "" CACHE STRING "More compile and link flags for the target")
set(CROSS_KERNEL_HEADERS "" CACHE PATH "Folder with linux/, asm/, asm-generic/ when the C library lacks them")
set(CROSS_EMULATOR "" CACHE STRING "Command that runs a target program here")
if(NOT CROSS_PREFIX)
  message(FATAL_ERROR "cmake/cross.cmake needs -DCROSS_PREFIX=... (for example mipsel-linux-gnu-)")
endif()
# The compiler checks (try_compile) read this file again: the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
     CROSS_PREFIX CROSS_SYSROOT CROSS_FLAGS CROSS_KERNEL_HEADERS CROSS_EMULATOR CROSS_KERNEL_DIR)

get_filename_component(cross_tool_name "${CROSS_PREFIX}" NAME)
string(REGEX REPLACE "-$" "" cross_triplet "${cross_tool_name}")
string(REGEX REPLACE "-.*" "" cross_processor "${cross_triplet}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_processor})
set(CMAKE_C_COMPILER ${CROSS_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${CROSS_PREFIX}g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

set(cross_flags ${CROSS_FLAGS})
if(CROSS_KERNEL_HEADERS)
  # Only the kernel's folders: any other header the C library lacks must stay
  # missing rather than come from another C library beside them.
  if(NOT CROSS_KERNEL_DIR)
    set(CROSS_KERNEL_DIR ${CMAKE_BINARY_DIR}/cross-kernel-headers)
  endif()
  foreach(dir linux asm asm-generic)
    if(NOT EXISTS ${CROSS_KERNEL_DIR}/${dir})
      file(MAKE_DIRECTORY ${CROSS_KERNEL_DIR})
      file(CREATE_LINK ${CROSS_KERNEL_HEADERS}/${dir} ${CROSS_KERNEL_DIR}/${dir} SYMBOLIC)
    endif()
  endforeach()
  list(APPEND cross_flags -idirafter ${CROSS_KERNEL_DIR})
endif()
# The compiler driver links too, with the same flags (CMake passes a
# language's flags to its link line), so they are set once, for compiling.
list(JOIN cross_flags " " cross_flag_line)
set(CMAKE_C_FLAGS_INIT "${cross_flag_line}")
set(CMAKE_CXX_FLAGS_INIT "${cross_flag_line}")

if(CROSS_SYSROOT)
  set(CMAKE_SYSROOT ${CROSS_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH ${CROSS_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  # pkg-config (libnl) answers for the target, not for this machine.
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CROSS_SYSROOT})
  set(ENV{PKG_CONFIG_LIBDIR} ${CROSS_SYSROOT}/usr/lib/pkgconfig:${CROSS_SYSROOT}/usr/share/pkgconfig)
  set(cross_default_emulator qemu-${cross_processor} -L ${CROSS_SYSROOT})
elseif(EXISTS /usr/${cross_triplet}/lib)
  # Debian's cross toolchain: its own C library in /usr/TRIPLET, the
  # target's multiarch -dev packages (dpkg --add-architecture) in
  # /usr/lib/TRIPLET.
  set(CMAKE_LIBRARY_ARCHITECTURE ${cross_triplet})
  # Tests and helper programs run under qemu-user with the cross toolchain's
  # C library. Multiarch libc6 of the target (which its -dev packages bring)
  # must not join it in the same process: the loader would find it through
  # the host's cache and every forked child would die. LD_LIBRARY_PATH puts
  # the cross library first; the other target libraries are found after it.
  set(cross_default_emulator
      qemu-${cross_processor} -L /usr/${cross_triplet}
      -E LD_LIBRARY_PATH=/usr/${cross_triplet}/lib:/usr/lib/${cross_triplet})
else()
  set(cross_default_emulator qemu-${cross_processor})
endif()
if(CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_default_emulator})
endif()
