# Sanitizer builds (native only), chosen by ZT_SANITIZE:
#   asan  the whole tree and its tests under AddressSanitizer and
#         UndefinedBehaviorSanitizer; with clang also the targets in fuzz/,
#         whose corpus replays run in the same ctest run as the tests (one
#         sanitizer build for both). Replaying needs no coverage, so this
#         build has none: the tests run at the sanitizers' own speed;
#   fuzz  clang with libFuzzer's coverage on every library and only the
#         targets in fuzz/: the build for fuzzing campaigns (scripts/fuzz).
# The fuzz targets link libFuzzer itself (see fuzz/CMakeLists.txt).
# Undefined behaviour ends the program, as an address error does, so that a
# test or a fuzz run cannot pass over it. TinyXML is compiled from Debian's
# source with the same flags, so that its reads are checked too.
set(ZT_SANITIZE "" CACHE STRING "Sanitizer build: empty, asan or fuzz")
set_property(CACHE ZT_SANITIZE PROPERTY STRINGS "" asan fuzz)

# ZT_FUZZ: the tree holds the fuzz targets; ZT_FUZZ_ONLY: nothing else.
set(ZT_FUZZ OFF)
set(ZT_FUZZ_ONLY OFF)
if(ZT_SANITIZE STREQUAL "")
  return()
endif()
if(NOT ZT_NATIVE)
  message(FATAL_ERROR "ZT_SANITIZE=${ZT_SANITIZE} is for the native build only")
endif()

set(ZT_SANITIZERS address,undefined)
add_compile_options(-fsanitize=${ZT_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${ZT_SANITIZERS})

if(NOT ZT_SANITIZE MATCHES "^(asan|fuzz)$")
  message(FATAL_ERROR "ZT_SANITIZE must be empty, asan or fuzz (not ${ZT_SANITIZE})")
endif()
if(ZT_SANITIZE STREQUAL "fuzz" AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "the fuzz build needs clang (libFuzzer)")
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # libFuzzer itself, linked as a plain library: -fsanitize=fuzzer would put
  # libstdc++ ahead of the shared sanitizer runtime, which must come first.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a
                  OUTPUT_VARIABLE ZT_FUZZER_LIBRARY OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(EXISTS "${ZT_FUZZER_LIBRARY}")
    set(ZT_FUZZ ON)
  elseif(ZT_SANITIZE STREQUAL "fuzz")
    message(FATAL_ERROR "libFuzzer not found (${ZT_FUZZER_LIBRARY}); install libclang-rt-14-dev")
  else()
    message(WARNING "libFuzzer not found (${ZT_FUZZER_LIBRARY}): the fuzz targets are left out")
  endif()
  # ZMount is a shared library linked with --no-undefined: every module
  # shares one sanitizer runtime, clang's shared one, found by rpath.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir
                  OUTPUT_VARIABLE ZT_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
  add_link_options(-shared-libsan "LINKER:-rpath,${ZT_SANITIZER_RUNTIME_DIR}")
elseif(ZT_SANITIZE STREQUAL "asan")
  message(STATUS "the fuzz targets need clang: this sanitizer build leaves them out")
endif()
if(ZT_SANITIZE STREQUAL "fuzz")
  set(ZT_FUZZ_ONLY ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
set(ZT_TINYXML_FROM_SOURCE ON)
