# Qt's automoc only looks again at a target's headers when something it depends on changes; a header
# added to a folder would otherwise never get its moc file. The source list, rewritten only when it
# changes, is that dependency.
function(zorb_lista_moc alvo fontes)
  string(REPLACE ";" "\n" lista "${fontes}")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_fontes.txt CONTENT "${lista}\n")
  set_property(TARGET ${alvo} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS
    ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_fontes.txt)
endfunction()

# One static library per folder, built from every source in it.
function(zorb_biblioteca nome)
  file(GLOB_RECURSE fontes CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(zorb_${nome} STATIC ${fontes})
  zorb_lista_moc(zorb_${nome} "${fontes}")
  target_include_directories(zorb_${nome} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zorb_${nome} PUBLIC ${ARGN})
endfunction()

# One test binary per folder; CTest runs it whole so a binary's database fixture is made once.
function(zorb_testes nome)
  file(GLOB_RECURSE fontes CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(testes_${nome} ${fontes})
  zorb_lista_moc(testes_${nome} "${fontes}")
  target_link_libraries(testes_${nome} PRIVATE zorb_testes_apoio ${ARGN})
  add_test(NAME ${nome} COMMAND testes_${nome} --gtest_color=no)
  set_tests_properties(${nome} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORB_TESTES_DADOS=${PROJECT_SOURCE_DIR}/tests/dados"
    TIMEOUT 1200)
endfunction()
