# Adds every listed folder that has a CMakeLists.txt, so that subsystems can
# land one at a time.
function(vantorelix_add_present_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
