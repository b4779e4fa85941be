# The home page's pictures in Resources/resources/: its own small ones drawn at build time, and its
# large page buttons and logo taken from the shell's page icons under the names the page asks for.
add_executable(zv_draw_home_icons ${CMAKE_SOURCE_DIR}/resources/icons/zv_draw_home_icons.cpp)
target_link_libraries(zv_draw_home_icons PRIVATE Qt5::Gui)
set_target_properties(zv_draw_home_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools/bin)

set(zv_home_pictures ${ZV_RESOURCES_DIR}/resources)
set(zv_home_outputs "")
foreach(name user0 user1 user2 user3 user4 user5 user server empty_video)
    list(APPEND zv_home_outputs ${zv_home_pictures}/${name}.png)
endforeach()
set(zv_home_copies owl_icon:owl page_help:help page_content:content page_users:users page_user_groups:groups
    page_accounts:organizations page_analysis:reports page_database:database page_logs:logs)
set(zv_home_copy_commands "")
set(zv_home_copy_sources "")
foreach(pair IN LISTS zv_home_copies)
    string(REPLACE ":" ";" names ${pair})
    list(GET names 0 from)
    list(GET names 1 to)
    list(APPEND zv_home_copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different
         ${zv_home_pictures}/${from}.png ${zv_home_pictures}/${to}.png)
    list(APPEND zv_home_copy_sources ${zv_home_pictures}/${from}.png)
    list(APPEND zv_home_outputs ${zv_home_pictures}/${to}.png)
endforeach()
# Drawn once and again only when the drawing program or the shell's icons change, so that a build of an
# unchanged tree does no work here.
add_custom_command(
    OUTPUT ${zv_home_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zv_home_pictures}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:zv_draw_home_icons> ${zv_home_pictures}
    ${zv_home_copy_commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${zv_home_outputs}
    DEPENDS zv_draw_home_icons ${zv_home_copy_sources}
    COMMENT "Drawing the home page's pictures")
add_custom_target(zv_home_resources ALL DEPENDS ${zv_home_outputs})
add_dependencies(zv_home_resources zv_shell_resources)
