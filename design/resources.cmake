# The reference enzyme catalogue is compiled into the design library, so the
# programs do not depend on a data file beside them.
set(_rebase_in ${PROJECT_SOURCE_DIR}/design/resources/REBase_MAIN.txt)
set(_rebase_out ${PROJECT_BINARY_DIR}/generated/rebase_main_text.cpp)
add_custom_command(
  OUTPUT ${_rebase_out}
  COMMAND ${CMAKE_COMMAND} -DIN=${_rebase_in} -DOUT=${_rebase_out} -DFUNCTION=BuiltInREBaseText
          -P ${PROJECT_SOURCE_DIR}/design/resources/embed_file.cmake
  DEPENDS ${_rebase_in} ${PROJECT_SOURCE_DIR}/design/resources/embed_file.cmake
  COMMENT "Embedding REBase_MAIN.txt"
  VERBATIM)
target_sources(kelvora_design PRIVATE ${_rebase_out})
