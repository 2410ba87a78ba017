# Runs the catalogue sources through sqlite3 into a fresh database file.
# Inputs: SQLITE3 (the program), OUTPUT (the image), SOURCES (the .sql files
# in the order they run). The image appears only when every statement ran.
set(script "${OUTPUT}.sql")
set(partial "${OUTPUT}.partial")
file(REMOVE "${partial}" "${partial}-journal")

# File properties first: they must be set before the first table exists.
file(WRITE "${script}" ".bail on\nPRAGMA page_size = 1024;\nPRAGMA encoding = 'UTF-8';\n.output /dev/null\nPRAGMA journal_mode = DELETE;\n.output stdout\nBEGIN;\n")
foreach(source IN LISTS SOURCES)
  file(READ "${source}" text)
  file(APPEND "${script}" "${text}\n")
endforeach()
file(APPEND "${script}" "COMMIT;\nVACUUM;\nPRAGMA integrity_check;\n")

execute_process(COMMAND "${SQLITE3}" "${partial}"
  INPUT_FILE "${script}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output STREQUAL "ok\n" OR NOT errors STREQUAL "")
  file(REMOVE "${partial}")
  message(FATAL_ERROR "Catalogue image build failed (${result}):\n${errors}${output}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
file(REMOVE "${script}")
