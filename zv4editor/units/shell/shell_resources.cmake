# The icons and the splash image that the shell shows (and the published pages' icon), drawn at build time into Resources/resources/.
add_executable(zv_draw_icons ${CMAKE_SOURCE_DIR}/resources/icons/zv_draw_icons.cpp)
target_link_libraries(zv_draw_icons PRIVATE Qt5::Gui)
set_target_properties(zv_draw_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools/bin)

set(zv_shell_icons owl_icon owl_icon_t splash page_me page_content page_users page_user_groups page_accounts
    page_analysis page_database page_logs page_help help_item search
    icon_settings icon_previous_version icon_screen_edit icon_screen_edit_flagged icon_screen_edit_prep
    icon_screen_edit_prep_flagged icon_screen_edit_first icon_screen_edit_first_flagged icon_screen_edit_last
    icon_screen_edit_last_flagged)
set(zv_shell_icon_files "")
foreach(icon IN LISTS zv_shell_icons)
    list(APPEND zv_shell_icon_files ${ZV_RESOURCES_DIR}/resources/${icon}.png)
endforeach()
# The published pages' icon, which the client serves and exports beside the built files.
list(APPEND zv_shell_icon_files ${ZV_RESOURCES_DIR}/resources/favicon.ico)
add_custom_command(
    OUTPUT ${zv_shell_icon_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZV_RESOURCES_DIR}/resources
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:zv_draw_icons> ${ZV_RESOURCES_DIR}/resources
    DEPENDS zv_draw_icons
    COMMENT "Drawing the shell's icons")
add_custom_target(zv_shell_resources ALL DEPENDS ${zv_shell_icon_files})
