# zt_add_tool_data(<target> [LANGUAGE files...] [INCLUDE files...] [DEFS files...]
#                  [DEPENDS_OF program] [INSTALL_DIR dir])
#
# The data a tool reads beside its program, laid out in the program's build
# folder as in the install layout: language/ (language files), Include/
# (text includes) and lib/ (import libraries made from .def files with
# `llvm-dlltool -m i386 -k`: stdcall names decorated with @n in the library,
# undecorated in the DLL). Makes the custom target <target>, which
# DEPENDS_OF's program depends on, and installs the files under INSTALL_DIR
# in the Windows builds.
function(zt_add_tool_data target)
  cmake_parse_arguments(ARG "" "DEPENDS_OF;INSTALL_DIR" "LANGUAGE;INCLUDE;DEFS" ${ARGN})
  set(data_dir ${CMAKE_CURRENT_BINARY_DIR})
  set(outputs)
  foreach(kind IN ITEMS LANGUAGE INCLUDE)
    if(kind STREQUAL "LANGUAGE")
      set(sub language)
    else()
      set(sub Include)
    endif()
    foreach(f IN LISTS ARG_${kind})
      get_filename_component(name ${f} NAME)
      add_custom_command(OUTPUT ${data_dir}/${sub}/${name}
                         COMMAND ${CMAKE_COMMAND} -E copy ${f} ${data_dir}/${sub}/${name}
                         DEPENDS ${f} VERBATIM)
      list(APPEND outputs ${data_dir}/${sub}/${name})
    endforeach()
  endforeach()

  set(import_libs)
  if(ARG_DEFS)
    find_program(ZT_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
    foreach(f IN LISTS ARG_DEFS)
      get_filename_component(stem ${f} NAME_WE)
      set(out ${data_dir}/lib/${stem}.lib)
      add_custom_command(OUTPUT ${out}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${data_dir}/lib
                         COMMAND ${ZT_DLLTOOL} -m i386 -k -d ${f} -l ${out}
                         DEPENDS ${f} VERBATIM)
      list(APPEND import_libs ${out})
    endforeach()
  endif()

  add_custom_target(${target} ALL DEPENDS ${outputs} ${import_libs})
  if(ARG_DEPENDS_OF)
    add_dependencies(${ARG_DEPENDS_OF} ${target})
  endif()
  if(WIN32 AND ARG_INSTALL_DIR)
    if(ARG_LANGUAGE)
      install(FILES ${ARG_LANGUAGE} DESTINATION ${ARG_INSTALL_DIR}/language)
    endif()
    if(ARG_INCLUDE)
      install(FILES ${ARG_INCLUDE} DESTINATION ${ARG_INSTALL_DIR}/Include)
    endif()
    if(import_libs)
      install(FILES ${import_libs} DESTINATION ${ARG_INSTALL_DIR}/lib)
    endif()
  endif()
endfunction()
