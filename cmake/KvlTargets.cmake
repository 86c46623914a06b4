# Helpers that let each folder add its files without touching a shared list.

# kvl_glob(<var> <dir>...) collects the .cpp files of the given folders (and their subfolders).
function(kvl_glob var)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  set(${var} ${files} PARENT_SCOPE)
endfunction()
