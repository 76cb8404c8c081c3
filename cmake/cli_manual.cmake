# Writes kitloom-cli's manual page from its own --help texts, so the page cannot drift
# from the program: help2man turns the top-level help into the page, and every
# subcommand's help becomes a section of its own.
#   cmake -DCLI=<kitloom-cli> -DHELP2MAN=<help2man> -DOUT=<kitloom-cli.1> -P cli_manual.cmake
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE top RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed")
endif()

# Subcommands are the indented words after the "Subcommands:" line.
string(REGEX REPLACE ".*\nSubcommands:\n" "" listing "${top}")
string(REGEX MATCHALL "\n?  [a-z][a-z0-9-]*" names "${listing}")

set(include "[COMMANDS]\nEvery command takes --help.\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${CLI} ${name} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${name} --help failed")
  endif()
  string(REPLACE "${CLI}" "kitloom-cli" help "${help}")
  # Roff: a backslash is written \e, and a line must not begin with a control character.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND include ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
get_filename_component(folder ${OUT} DIRECTORY)
file(WRITE ${folder}/kitloom-cli.h2m "${include}")

execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
          --name "change the team shirts inside PlayStation football disc images"
          --include ${folder}/kitloom-cli.h2m --output ${OUT} ${CLI}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not write ${OUT}")
endif()
