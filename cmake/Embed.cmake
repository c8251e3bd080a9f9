# kittycard_embed(<target> ROOT <dir> DIRS <subdir>...)
# Makes a static library <target> whose generated source holds every file found
# under the given subdirectories as a byte array, listed by EmbeddedAssets().
function(kittycard_embed target)
  cmake_parse_arguments(ARG "" "ROOT" "DIRS" ${ARGN})
  set(files "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false
         RELATIVE ${ARG_ROOT} ${ARG_ROOT}/${dir}/*)
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  set(inputs "")
  foreach(f IN LISTS files)
    list(APPEND inputs ${ARG_ROOT}/${f})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DROOT=${ARG_ROOT} "-DFILES=${files}" -DOUT=${out}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedFiles.cmake
    DEPENDS ${inputs} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedFiles.cmake
    COMMENT "Embedding ${target}"
    VERBATIM)
  add_library(${target} STATIC ${out})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
endfunction()
