# The app shell: start-up, shared state and functions, themes, the menu entry step, the relay, the
# splash, the dialog and the stopwatch.
add_library(qshell STATIC
  ${CMAKE_SOURCE_DIR}/main.cpp
  ${CMAKE_SOURCE_DIR}/shellScenes.cpp
  ${CMAKE_SOURCE_DIR}/theme.cpp
  ${CMAKE_SOURCE_DIR}/popUp.cpp
  ${CMAKE_SOURCE_DIR}/stopwatch.cpp
  ${CMAKE_SOURCE_DIR}/records/menuEntry.cpp
  ${CMAKE_SOURCE_DIR}/scripts/transitionScreen.cpp
  ${CMAKE_SOURCE_DIR}/scripts/startScreen.cpp
)
target_include_directories(qshell PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_features(qshell PUBLIC cxx_std_20)
target_link_libraries(qshell PUBLIC qrecords qround qplatform qengine)
