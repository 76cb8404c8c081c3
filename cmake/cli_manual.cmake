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

# A --help line too wide for the page is broken at a space; what follows starts again in
# the column of the option's description (after the option's names and two spaces), or
# two columns in from the line's own start. A rendered page then fits 80 columns: the
# section's indent (7) and a margin come on top of the width.
set(width 70)
function(wrap_help text result)
  set(out "")
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" newline)
    if(newline EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${newline} line)
      math(EXPR next "${newline} + 1")
      string(SUBSTRING "${text}" ${next} -1 text)
    endif()
    string(REGEX MATCH "^ *[^ ]+( [^ ]+)*  +" lead "${line}")
    string(LENGTH "${lead}" indent)
    if(indent EQUAL 0 OR indent GREATER 40)
      string(REGEX REPLACE "[^ ].*" "" own "${line}")
      string(LENGTH "${own}" indent)
      math(EXPR indent "${indent} + 2")
    endif()
    string(REPEAT " " ${indent} spaces)
    string(LENGTH "${line}" length)
    while(length GREATER width)
      math(EXPR headLength "${width} + 1")
      string(SUBSTRING "${line}" 0 ${headLength} head)
      string(FIND "${head}" " " space REVERSE)
      if(space LESS_EQUAL indent)
        break()
      endif()
      string(SUBSTRING "${line}" 0 ${space} first)
      math(EXPR next "${space} + 1")
      string(SUBSTRING "${line}" ${next} -1 rest)
      string(REGEX REPLACE "^ +" "" rest "${rest}")
      string(REGEX REPLACE " +$" "" first "${first}")
      string(APPEND out "${first}\n")
      set(line "${spaces}${rest}")
      string(LENGTH "${line}" length)
    endwhile()
    string(APPEND out "${line}\n")
  endwhile()
  set(${result} "${out}" PARENT_SCOPE)
endfunction()

set(include "[COMMANDS]\nEvery command takes --help.\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${CLI} ${name} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${name} --help failed")
  endif()
  string(REPLACE "${CLI}" "kitloom-cli" help "${help}")
  wrap_help("${help}" help)
  # Roff: a backslash is written \e, and a line must not begin with a control character.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND include ".SS ${name}\n.nf\n${help}.fi\n")
endforeach()
string(APPEND include [=[
[EXIT STATUS]
.TP
.B 0
Done: the command did what it was asked. For verify, every sector is sound; for
repair, the image was repaired or had nothing to repair.
.TP
.B 1
Failed or declined: a file could not be read or written, a check did not pass,
a question was answered No (or could not be asked), or a change was refused.
For verify, a sector is not sound or the image cannot be read.
.TP
.B 2
Usage error: an unknown command or option, a missing or malformed argument, an
unknown game or team.
[SEE ALSO]
.BR kitloom (1),
the desktop program, which swaps and makes shirts in windows.
]=])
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
