# Compresses one file as Debian wants it: best compression and no name or time stamp in
# the header, so the same input always gives the same bytes.
#   cmake -DIN=<file> -DOUT=<file.gz> -P gzip_file.cmake
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT} COMMAND_ERROR_IS_FATAL ANY)
