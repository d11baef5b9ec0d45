# cmake -DIN=file -DOUT=file.gz -P VerozGzip.cmake: compresses IN into OUT at the
# highest level, without the file's name and time, so that the same input gives
# the same bytes.
find_program(gzip gzip REQUIRED)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${gzip} -9 -n -c INPUT_FILE ${IN} OUTPUT_FILE ${OUT}
                RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip ${IN}: ${failed}")
endif()
