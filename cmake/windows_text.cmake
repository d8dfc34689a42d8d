# A text file of the ZIP for Windows, with CR LF line ends:
#   cmake -DIN=FILE -DOUT=FILE -P windows_text.cmake
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
