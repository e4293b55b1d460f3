# The toolkit contract suite: the same rules stated against every backend. Each backend
# links the suite with its own driver; this file builds the headless one, and the real
# backends add theirs beside it (qt_*, win32_*).
file(GLOB PAKILO_CONTRACT_SUITE CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/contract_*.cpp)

if(NOT WIN32)
  add_executable(contract_headless ${PAKILO_CONTRACT_SUITE} ${CMAKE_CURRENT_LIST_DIR}/headless_driver.cpp)
  target_link_libraries(contract_headless PRIVATE tk_headless tk_core GTest::gtest GTest::gtest_main)
  target_include_directories(contract_headless PRIVATE ${PROJECT_SOURCE_DIR})
  pakilo_warnings(contract_headless)
  gtest_discover_tests(contract_headless TEST_PREFIX "headless." DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS contract)
endif()

file(GLOB PAKILO_CONTRACT_BACKENDS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_contract.cmake)
foreach(f ${PAKILO_CONTRACT_BACKENDS})
  include(${f})
endforeach()
