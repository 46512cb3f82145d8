# Qt's automoc looks again at a target's headers only when one it already knows changes, so a header
# added to a folder would never get its moc file. When the folder's list of sources changes, its
# autogen stamp goes, and the next build runs automoc again.
function(zorb_lista_moc alvo fontes)
  set(arquivo ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_fontes.txt)
  set(antiga "")
  if(EXISTS ${arquivo})
    file(READ ${arquivo} antiga)
  endif()
  if(NOT antiga STREQUAL "${fontes}")
    file(WRITE ${arquivo} "${fontes}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_autogen/timestamp)
  endif()
endfunction()

# Parsing Qt's and the standard library's headers was most of each object's cost: the ones most sources
# include are compiled once per target. Only headers outside the project, so the precompiled header is the
# same in every clone and the compiler cache serves it and the objects built on it.
set(ZORB_CABECALHOS_COMUNS
  <QString> <QStringList> <QVariant> <QDate> <QDateTime> <QFile> <QDir> <QFileInfo> <QHash>
  <QRegularExpression> <QSqlQuery> <QSqlRecord> <QSqlQueryModel> <QSqlDatabase> <QSqlError>
  <QWidget> <QDialog> <QLineEdit> <QPushButton> <QLabel> <QComboBox> <QVBoxLayout> <QHBoxLayout>
  <QMessageBox> <QAction> <QHeaderView> <QTableView>
  <functional> <vector> <memory> <optional> <algorithm> <map> <utility>)

# One precompiled header for the libraries and one for the tests, each made by a target of its own and
# taken by the others: their flags differ only in defines those headers don't read.
add_library(zorb_cabecalhos_comuns OBJECT ${PROJECT_SOURCE_DIR}/cmake/cabecalhos_comuns.cpp)
target_link_libraries(zorb_cabecalhos_comuns PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
target_precompile_headers(zorb_cabecalhos_comuns PRIVATE ${ZORB_CABECALHOS_COMUNS})
add_library(zorb_cabecalhos_testes OBJECT ${PROJECT_SOURCE_DIR}/cmake/cabecalhos_comuns.cpp)
# Not Qt's test library: a define the header was made with must be there wherever it is taken, and some test
# binaries don't link it.
target_link_libraries(zorb_cabecalhos_testes PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network
  GTest::gtest)
target_precompile_headers(zorb_cabecalhos_testes PRIVATE ${ZORB_CABECALHOS_COMUNS} <gtest/gtest.h> <QTemporaryDir>)
# The tests' own code is optimized lightly: it costs about 40 % less to compile, and the time of a test goes to
# the libraries it calls and the database, which keep their optimization. Its precompiled header is made alike.
set(ZORB_OTIMIZACAO_TESTES -O1)
target_compile_options(zorb_cabecalhos_testes PRIVATE ${ZORB_OTIMIZACAO_TESTES})

# One static library per folder, built from every source in it.
function(zorb_biblioteca nome)
  file(GLOB_RECURSE fontes CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(zorb_${nome} STATIC ${fontes})
  zorb_lista_moc(zorb_${nome} "${fontes}")
  target_include_directories(zorb_${nome} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zorb_${nome} PUBLIC ${ARGN})
  if(NOT nome STREQUAL "platform") # below the widgets
    target_precompile_headers(zorb_${nome} REUSE_FROM zorb_cabecalhos_comuns)
  endif()
endfunction()

# The tests' machine keeps the wall clock of the companies they make (Bahia and Sergipe), so a test that
# reads the engine's own date agrees with the company's at every hour; a test of a machine in another zone
# sets it itself (tests/support/relogio_fixo.h).
set(ZORB_FUSO_TESTES America/Bahia)

# One test binary per folder; CTest runs it whole so a binary's database fixture is made once. A run where
# what it checks could not run shows as skipped, never passed (tests/support/roda_testes).
function(zorb_testes nome)
  file(GLOB_RECURSE fontes CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(testes_${nome} ${fontes})
  zorb_lista_moc(testes_${nome} "${fontes}")
  target_link_libraries(testes_${nome} PRIVATE zorb_testes_apoio ${ARGN})
  target_precompile_headers(testes_${nome} REUSE_FROM zorb_cabecalhos_testes)
  target_compile_options(testes_${nome} PRIVATE ${ZORB_OTIMIZACAO_TESTES})
  add_test(NAME ${nome} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/roda_testes
           $<TARGET_FILE:testes_${nome}> --gtest_color=no)
  set_tests_properties(${nome} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORB_TESTES_DADOS=${PROJECT_SOURCE_DIR}/tests/dados;TZ=${ZORB_FUSO_TESTES}"
    SKIP_RETURN_CODE 77
    TIMEOUT 1200)
endfunction()

# Part of a binary's tests as an entry of its own, the binary's own entry leaving them out, so that a long
# binary's entries each stay far inside their limit on a busy machine and run side by side.
function(zorb_testes_parte nome binario filtro)
  add_test(NAME ${nome} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/roda_testes
           $<TARGET_FILE:testes_${binario}> --gtest_color=no --gtest_filter=${filtro})
  set_tests_properties(${nome} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORB_TESTES_DADOS=${PROJECT_SOURCE_DIR}/tests/dados;TZ=${ZORB_FUSO_TESTES}"
    SKIP_RETURN_CODE 77
    TIMEOUT 1200)
  # the binary's entry runs what no part took (gtest reads GTEST_FILTER without --gtest_filter)
  set_property(GLOBAL APPEND PROPERTY ZORB_PARTES_${binario} ${filtro})
  get_property(partes GLOBAL PROPERTY ZORB_PARTES_${binario})
  list(JOIN partes ":" fora)
  set_property(TEST ${binario} APPEND PROPERTY ENVIRONMENT_MODIFICATION "GTEST_FILTER=set:-${fora}")
endfunction()

# The chosen tests of a test binary again, against a throw-away Firebird server on the loopback address.
function(zorb_testes_servidor nome binario filtro)
  add_test(NAME ${nome} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/roda_testes
           ${PROJECT_SOURCE_DIR}/tests/support/com_servidor_firebird
           $<TARGET_FILE:testes_${binario}> --gtest_color=no --gtest_filter=${filtro})
  set_tests_properties(${nome} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORB_TESTES_DADOS=${PROJECT_SOURCE_DIR}/tests/dados;TZ=${ZORB_FUSO_TESTES}"
    SKIP_RETURN_CODE 77
    TIMEOUT 1200)
endfunction()
