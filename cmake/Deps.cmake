# Third-party libraries, all from Debian. Natively the -dev packages are used;
# the Windows builds compile Debian's source packages, which
# scripts/fetch-source unpacks under the build folder at configure time.

set(ZT_DEPS_SRC ${PROJECT_BINARY_DIR}/_deps-src CACHE PATH "Unpacked Debian source packages (the presets share build/_deps-src)")

# zt_fetch_source(<package> <out-var>): unpacks a source package once.
function(zt_fetch_source pkg outvar)
  set(dir ${ZT_DEPS_SRC}/${pkg})
  if(NOT EXISTS ${dir}/.fetched)
    message(STATUS "Fetching Debian source package ${pkg}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-source ${pkg} ${dir}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Could not fetch the source package ${pkg}")
    endif()
  endif()
  set(${outvar} ${dir} PARENT_SCOPE)
endfunction()

# TinyXML 2.6.2, always with TIXML_USE_STL so that all builds behave alike.
# The sanitizer builds compile it from source as the Windows builds do.
if(ZT_NATIVE AND NOT ZT_TINYXML_FROM_SOURCE)
  find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
  find_library(TINYXML_LIBRARY tinyxml REQUIRED)
  add_library(zt_tinyxml INTERFACE)
  target_include_directories(zt_tinyxml INTERFACE ${TINYXML_INCLUDE_DIR})
  target_link_libraries(zt_tinyxml INTERFACE ${TINYXML_LIBRARY})
  target_compile_definitions(zt_tinyxml INTERFACE TIXML_USE_STL)
else()
  zt_fetch_source(tinyxml TINYXML_SRC)
  add_library(zt_tinyxml STATIC ${TINYXML_SRC}/tinyxml.cpp ${TINYXML_SRC}/tinyxmlparser.cpp
                               ${TINYXML_SRC}/tinyxmlerror.cpp)
  target_include_directories(zt_tinyxml SYSTEM PUBLIC ${TINYXML_SRC})
  target_compile_definitions(zt_tinyxml PUBLIC TIXML_USE_STL)
  target_compile_options(zt_tinyxml PRIVATE -w)
endif()
add_library(ZT::tinyxml ALIAS zt_tinyxml)

# libpng 1.6 with zlib (the image kit of Dlgsmith). The Windows builds compile
# Debian's libpng1.6 source (its core files and the prebuilt configuration
# header) against the static zlib of libz-mingw-w64-dev.
if(ZT_NATIVE AND NOT ZT_PNG_FROM_SOURCE)
  find_package(PNG REQUIRED)
  add_library(zt_png INTERFACE)
  target_link_libraries(zt_png INTERFACE PNG::PNG)
else()
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  zt_fetch_source(libpng1.6 PNG_SRC)
  set(PNG_CONF_DIR ${PROJECT_BINARY_DIR}/_deps-gen/png)
  configure_file(${PNG_SRC}/scripts/pnglibconf.h.prebuilt ${PNG_CONF_DIR}/pnglibconf.h COPYONLY)
  set(PNG_CORE png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio
               pngwrite pngwtran pngwutil)
  list(TRANSFORM PNG_CORE PREPEND ${PNG_SRC}/)
  list(TRANSFORM PNG_CORE APPEND .c)
  add_library(zt_png STATIC ${PNG_CORE})
  target_include_directories(zt_png SYSTEM PUBLIC ${PNG_SRC} ${PNG_CONF_DIR})
  target_compile_definitions(zt_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_POWERPC_VSX_OPT=0 PNG_INTEL_SSE_OPT=0)
  target_compile_options(zt_png PRIVATE -w)
  target_link_libraries(zt_png PUBLIC ZLIB::ZLIB)
endif()
add_library(ZT::png ALIAS zt_png)

# The 7z decoder of the LZMA SDK (public domain), from the C/ folder of
# Debian's 7zip source in every build: Dlgsmith unpacks its updates and its
# updater with it. Extraction only; LZMA, LZMA2 and the branch filters.
zt_fetch_source(7zip SEVENZIP_SRC)
set(SEVENZIP_C 7zAlloc 7zArcIn 7zBuf 7zCrc 7zCrcOpt 7zDec 7zStream Bcj2 Bra Bra86 BraIA64 CpuArch Delta LzmaDec
               Lzma2Dec)
list(TRANSFORM SEVENZIP_C PREPEND ${SEVENZIP_SRC}/C/)
list(TRANSFORM SEVENZIP_C APPEND .c)
add_library(zt_7zdec STATIC ${SEVENZIP_C})
target_include_directories(zt_7zdec SYSTEM PUBLIC ${SEVENZIP_SRC}/C)
target_compile_definitions(zt_7zdec PUBLIC Z7_EXTRACT_ONLY)
target_compile_options(zt_7zdec PRIVATE -w)
# The decoder reads little-endian words at any address on x86 on purpose;
# the sanitizer builds check everything else in it.
if(NOT ZT_SANITIZE STREQUAL "")
  target_compile_options(zt_7zdec PRIVATE -fno-sanitize=alignment)
endif()
set_target_properties(zt_7zdec PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(ZT::7zdec ALIAS zt_7zdec)
