# A text file of the ZIP for Windows, with CR LF line ends:
#   cmake -DIN=FILE -DOUT=FILE [-DREADME=ON] -P windows_text.cmake
# With README the project's README loses what only a copy of the source
# needs: the build commands it begins with, its pictures and its links.
file(READ ${IN} text)
if(README)
  string(FIND "${text}" "`sesrv` is a tool for the operator" start)
  if(start LESS 0)
    message(FATAL_ERROR "${IN}: the program's description is not where the README begins")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  set(text "# sesrv\n\n${text}")
  # Paragraphs about the build and the pictures, each up to its empty line.
  foreach(opening "After the build the program is" "`bash tools/screenshot.sh` remakes"
                  "The same run in a terminal whose own colours"
                  "`sesrv -F 03/01/88 -T 04/01/88` on the sample log in Wine's own")
    string(FIND "${text}" "${opening}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${IN}: no paragraph that begins \"${opening}\"")
    endif()
    string(SUBSTRING "${text}" 0 ${at} before)
    string(SUBSTRING "${text}" ${at} -1 after)
    string(FIND "${after}" "\n\n" end)
    math(EXPR end "${end} + 2")
    string(SUBSTRING "${after}" ${end} -1 after)
    set(text "${before}${after}")
  endforeach()
  string(REGEX REPLACE "!\\[[^]]*\\]\\([^)]*\\)\n\n" "" text "${text}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\(#[^)]*\\)" "\\1" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
