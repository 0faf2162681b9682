# The game's data files: dorvex.tek, dorvex.log and dorvex.mod are painted and
# composed by our own tools at build time into ${DORVEX_DATA_OUT}.

add_executable(make_pictures data/make_pictures.cpp data/art_mascot.cpp data/art_title.cpp)
target_link_libraries(make_pictures PRIVATE dorvex_machine)
add_executable(make_music data/make_music.cpp data/mod_file.cpp data/music_instruments.cpp data/music_score.cpp)
add_executable(make_icon data/make_icon.cpp data/icon_image.cpp data/picture_file.cpp)
target_link_libraries(make_icon PRIVATE dorvex_machine)

# Preview tools: PNG sheets of the pictures and WAV renderings of the music.
add_executable(contact_sheet dev/contact_sheet.cpp data/picture_file.cpp)
target_link_libraries(contact_sheet PRIVATE dorvex_machine)
add_executable(render_music dev/render_music.cpp)
target_link_libraries(render_music PRIVATE dorvex_machine)

set(DORVEX_PICTURES ${DORVEX_DATA_OUT}/dorvex.tek ${DORVEX_DATA_OUT}/dorvex.log)
set(DORVEX_MUSIC ${DORVEX_DATA_OUT}/dorvex.mod)
add_custom_command(OUTPUT ${DORVEX_PICTURES}
  COMMAND make_pictures ${DORVEX_DATA_OUT}
  DEPENDS make_pictures
  COMMENT "Painting dorvex.tek and dorvex.log")
add_custom_command(OUTPUT ${DORVEX_MUSIC}
  COMMAND make_music ${DORVEX_MUSIC}
  DEPENDS make_music
  COMMENT "Composing dorvex.mod")
# The desktop icon in the sizes of the hicolor theme.
set(DORVEX_ICONS)
foreach(size 16 22 24 32 48 64 128 256)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/apps/dorvex.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/apps
    COMMAND make_icon ${DORVEX_DATA_OUT}/dorvex.tek ${icon} ${size}
    DEPENDS make_icon ${DORVEX_DATA_OUT}/dorvex.tek
    COMMENT "Making the ${size} x ${size} desktop icon")
  list(APPEND DORVEX_ICONS ${icon})
endforeach()
# The web page's icons, at the sizes browsers and launchers ask for: the favicon,
# the home-screen icon of tablets and phones, the manifest's two sizes and their
# maskable forms. The web build copies the folder into the site.
set(DORVEX_WEB_ICONS_DIR ${CMAKE_BINARY_DIR}/web-icons)
set(DORVEX_WEB_ICONS "32" "180" "192" "512" "192 maskable" "512 maskable")
set(DORVEX_WEB_ICON_FILES)
foreach(icon IN LISTS DORVEX_WEB_ICONS)
  separate_arguments(args UNIX_COMMAND "${icon}")
  string(REPLACE " " "-" name "${icon}")
  set(file ${DORVEX_WEB_ICONS_DIR}/icon-${name}.png)
  add_custom_command(OUTPUT ${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DORVEX_WEB_ICONS_DIR}
    COMMAND make_icon ${DORVEX_DATA_OUT}/dorvex.tek ${file} ${args}
    DEPENDS make_icon ${DORVEX_DATA_OUT}/dorvex.tek
    COMMENT "Making the web icon ${name}")
  list(APPEND DORVEX_WEB_ICON_FILES ${file})
endforeach()
add_custom_target(dorvex_data ALL DEPENDS ${DORVEX_PICTURES} ${DORVEX_MUSIC} ${DORVEX_ICONS} ${DORVEX_WEB_ICON_FILES})

# Installed: the data in the game's share directory, the icons in the theme
# (the desktop entry: package/).
install(FILES ${DORVEX_PICTURES} ${DORVEX_MUSIC} DESTINATION ${CMAKE_INSTALL_DATADIR}/dorvex)
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Not built by default: `cmake --build build --target previews` writes PNG sheets
# of the pictures and 30 s of the music in each channel mix of the game's screens
# (player selection, main menu, game, success) to build/preview.
set(DORVEX_PREVIEW ${CMAKE_BINARY_DIR}/preview)
add_custom_target(previews
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DORVEX_PREVIEW}
  COMMAND contact_sheet ${DORVEX_DATA_OUT} ${DORVEX_PREVIEW}
  COMMAND render_music ${DORVEX_MUSIC} ${DORVEX_PREVIEW}/music_selection.wav 30 255 0 0 0
  COMMAND render_music ${DORVEX_MUSIC} ${DORVEX_PREVIEW}/music_menu.wav 30 255 0 255 0
  COMMAND render_music ${DORVEX_MUSIC} ${DORVEX_PREVIEW}/music_game.wav 30 255 255 255 0
  COMMAND render_music ${DORVEX_MUSIC} ${DORVEX_PREVIEW}/music_success.wav 30 255 255 255 255
  DEPENDS dorvex_data contact_sheet render_music
  COMMENT "Writing preview sheets and music to ${DORVEX_PREVIEW}")
