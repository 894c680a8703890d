# Sanitizer builds (native only), chosen by ZT_SANITIZE:
#   asan  the whole tree and its tests under AddressSanitizer and
#         UndefinedBehaviorSanitizer (host compiler);
#   fuzz  clang with libFuzzer's coverage on every library; the targets in
#         fuzz/ link libFuzzer itself (see fuzz/CMakeLists.txt).
# Undefined behaviour ends the program, as an address error does, so that a
# test or a fuzz run cannot pass over it. TinyXML is compiled from Debian's
# source with the same flags, so that its reads are checked too.
set(ZT_SANITIZE "" CACHE STRING "Sanitizer build: empty, asan or fuzz")
set_property(CACHE ZT_SANITIZE PROPERTY STRINGS "" asan fuzz)

set(ZT_FUZZ OFF)
if(ZT_SANITIZE STREQUAL "")
  return()
endif()
if(NOT ZT_NATIVE)
  message(FATAL_ERROR "ZT_SANITIZE=${ZT_SANITIZE} is for the native build only")
endif()

set(ZT_SANITIZERS address,undefined)
add_compile_options(-fsanitize=${ZT_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${ZT_SANITIZERS})

if(ZT_SANITIZE STREQUAL "fuzz")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the fuzz build needs clang (libFuzzer)")
  endif()
  set(ZT_FUZZ ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
  # ZMount is a shared library linked with --no-undefined: every module
  # shares one sanitizer runtime, clang's shared one, found by rpath.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir
                  OUTPUT_VARIABLE ZT_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
  add_link_options(-shared-libsan "LINKER:-rpath,${ZT_SANITIZER_RUNTIME_DIR}")
  # libFuzzer itself, linked as a plain library: -fsanitize=fuzzer would put
  # libstdc++ ahead of the shared sanitizer runtime, which must come first.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a
                  OUTPUT_VARIABLE ZT_FUZZER_LIBRARY OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${ZT_FUZZER_LIBRARY}")
    message(FATAL_ERROR "libFuzzer not found (${ZT_FUZZER_LIBRARY}); install libclang-rt-14-dev")
  endif()
elseif(ZT_SANITIZE STREQUAL "asan")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir
                    OUTPUT_VARIABLE ZT_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan "LINKER:-rpath,${ZT_SANITIZER_RUNTIME_DIR}")
  endif()
else()
  message(FATAL_ERROR "ZT_SANITIZE must be empty, asan or fuzz (not ${ZT_SANITIZE})")
endif()
set(ZT_TINYXML_FROM_SOURCE ON)
