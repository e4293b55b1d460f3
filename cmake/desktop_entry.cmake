# Writes the program folder's desktop entry at install time: PAKILO.desktop naming the
# installed executable and its icon by their absolute paths. Run by cmake/install.cmake.
#
# The Exec value follows the Desktop Entry rules: an argument holding a reserved character
# is quoted, and inside the quotes " ` $ and \ are escaped with a backslash; "%" is doubled.
# Every string value then escapes "\" once more, and newline, tab and return as \n \t \r.

function(pakilo_string_value text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(pakilo_exec_value path out)
  set(quote FALSE)
  foreach(ch " " "\t" "\n" "\"" "'" "\\" ">" "<" "~" "|" "&" ";" "$" "*" "?" "#" "(" ")" "`")
    string(FIND "${path}" "${ch}" at)
    if(NOT at EQUAL -1)
      set(quote TRUE)
    endif()
  endforeach()
  string(REPLACE "%" "%%" arg "${path}")
  if(quote)
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    set(arg "\"${arg}\"")
  endif()
  pakilo_string_value("${arg}" arg)
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

# PAKILO_HOME: the folder as it will be used (the install prefix); PAKILO_DEST: where the
# file is written now (DESTDIR in front of it).
file(REAL_PATH "${PAKILO_HOME}" home)
pakilo_exec_value("${home}/PAKILO" exec)
pakilo_string_value("${home}/PAKILO.png" icon)
file(WRITE "${PAKILO_DEST}/PAKILO.desktop"
  "[Desktop Entry]\nType=Application\nName=PAKILO\nExec=${exec}\nIcon=${icon}\nTerminal=false\n")
# File managers start only an entry that may be executed.
file(CHMOD "${PAKILO_DEST}/PAKILO.desktop" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
message(STATUS "Installing: ${PAKILO_DEST}/PAKILO.desktop")
