# Copies the style sheet IN to OUT without its comments, which only its readers need.
#
#     cmake -DIN=page.css -DOUT=FILE -P uncomment-css.cmake
file(READ "${IN}" text)
string(REGEX REPLACE "[ \t]*/\\*([^*]|\\*+[^*/])*\\*+/\n?" "" text "${text}")
file(WRITE "${OUT}" "${text}")
