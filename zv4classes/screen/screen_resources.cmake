# The pictures that the screen items show, drawn at build time into Resources/resources/.
add_executable(zv_draw_screen_pictures ${CMAKE_SOURCE_DIR}/resources/icons/zv_draw_screen_pictures.cpp)
target_link_libraries(zv_draw_screen_pictures PRIVATE Qt5::Gui)
set_target_properties(zv_draw_screen_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools/bin)

set(zv_screen_picture_files "")
foreach(picture text_link display_link control_link empty_picture audio feedback)
    list(APPEND zv_screen_picture_files ${ZV_RESOURCES_DIR}/resources/${picture}.png)
endforeach()
add_custom_command(
    OUTPUT ${zv_screen_picture_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZV_RESOURCES_DIR}/resources
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:zv_draw_screen_pictures> ${ZV_RESOURCES_DIR}/resources
    DEPENDS zv_draw_screen_pictures
    COMMENT "Drawing the screen items' pictures")
add_custom_target(zv_screen_resources ALL DEPENDS ${zv_screen_picture_files})
add_dependencies(zv_screen zv_screen_resources)
