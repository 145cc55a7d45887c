# cmake -DFROM=DIR -DTO=DIR -P CopyChanged.cmake
# Copies every file under FROM to the same place under TO, skipping the ones
# that are already the same there.
if(NOT IS_DIRECTORY "${FROM}")
  message(FATAL_ERROR "${FROM} is not a folder")
endif()
file(GLOB_RECURSE files RELATIVE "${FROM}" "${FROM}/*")
foreach(file IN LISTS files)
  get_filename_component(folder "${TO}/${file}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${FROM}/${file}" "${TO}/${file}" ONLY_IF_DIFFERENT)
endforeach()
