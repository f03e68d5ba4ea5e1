# Menus and onboarding: main menu, play menu, settings, statistics, tutorial and their shared parts.
add_library(qmenus STATIC
  ${CMAKE_SOURCE_DIR}/scripts/mainMenu.cpp
  ${CMAKE_SOURCE_DIR}/scripts/playMenu.cpp
  ${CMAKE_SOURCE_DIR}/scripts/options.cpp
  ${CMAKE_SOURCE_DIR}/scripts/statScreen.cpp
  ${CMAKE_SOURCE_DIR}/scripts/tutorial.cpp
  ${CMAKE_SOURCE_DIR}/scripts/menuParts/menus.cpp
  ${CMAKE_SOURCE_DIR}/scripts/menuParts/menuKit.cpp
  ${CMAKE_SOURCE_DIR}/scripts/menuParts/menuServices.cpp
  ${CMAKE_SOURCE_DIR}/scripts/menuParts/serviceDuties.cpp
  ${CMAKE_SOURCE_DIR}/scripts/menuParts/leaderboardPopup.cpp
  ${CMAKE_SOURCE_DIR}/scripts/menuParts/goalsPanel.cpp
  ${CMAKE_SOURCE_DIR}/scripts/menuParts/roomLobby.cpp
)
target_include_directories(qmenus PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_features(qmenus PUBLIC cxx_std_20)
target_link_libraries(qmenus PUBLIC qround qshell qrecords qplatform qengine)
