# CPack pre-build script: static libraries that install rules offer for development are
# no part of the installation folder.
file(GLOB_RECURSE archives "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a")
foreach(archive IN LISTS archives)
  file(REMOVE "${archive}")
  get_filename_component(folder "${archive}" DIRECTORY)
  file(GLOB left "${folder}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
