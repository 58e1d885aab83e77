# Writes the man page the tool makes of its help texts:
#   cmake -DTOOL=controlesenha -DOUT=controlesenha.1 -P ManPage.cmake
# In the tool's first language whatever the builder's locale.
set(ENV{LANG} C)
set(ENV{LC_ALL} C)
set(ENV{LC_MESSAGES} C)
set(ENV{LANGUAGE} "")
execute_process(COMMAND "${TOOL}" help --man OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${TOOL} help --man: ${status}")
endif()
