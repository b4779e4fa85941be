# Helpers shared by every area, test, benchmark and fuzz target.

# Adds each direct sub-folder of DIR that has its own CMakeLists.txt.
function(zv_add_subfolders dir)
    file(GLOB children LIST_DIRECTORIES true ${dir}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# The client program links every area library registered here.
define_property(GLOBAL PROPERTY ZV_EDITOR_AREAS BRIEF_DOCS "client area libraries" FULL_DOCS "client area libraries")
function(zv_editor_area target)
    set_property(GLOBAL APPEND PROPERTY ZV_EDITOR_AREAS ${target})
endfunction()

# A static library of every .cpp in the calling folder; nothing when the folder has none yet.
# zv_area_library(<name> LIBS <libs...>)
function(zv_area_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
        return()
    endif()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    zv_editor_area(${name})
endfunction()

# The installation data that programs read from Resources/ at run time. Every program built into
# tests/bin or bench/bin depends on all of it, however it was added, so that one built on its own
# finds what it reads; a new generator of such data is added to the list here.
add_custom_target(zv_installation_data)
function(zv_depend_on_installation_data dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
        if(type STREQUAL "EXECUTABLE" AND output MATCHES "/(tests|bench)/bin(/|$)")
            add_dependencies(${target} zv_installation_data)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        zv_depend_on_installation_data(${subdir})
    endforeach()
endfunction()
function(zv_installation_data_depends)
    foreach(target zv_resources zv_pdb_seed zv_shell_resources zv_home_resources zv_screen_resources)
        if(TARGET ${target})
            add_dependencies(zv_installation_data ${target})
        endif()
    endforeach()
    zv_depend_on_installation_data(${CMAKE_SOURCE_DIR})
    if(ZV_PCH)
        zv_use_pch(${CMAKE_SOURCE_DIR})
    endif()
    # Every benchmark program, for a build of them alone.
    get_property(benchmarks GLOBAL PROPERTY ZV_BENCHMARKS)
    add_custom_target(zv_benchmarks)
    if(benchmarks)
        add_dependencies(zv_benchmarks ${benchmarks})
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zv_installation_data_depends)

# One precompiled header of the Qt headers most sources include, built once per tree and used by
# every target (ZV_PCH): parsing them is most of a small source's compile time. The list names
# headers only in angle brackets, so that its generated file is the same in every clone and the
# compiler cache shares the result. None of these headers tests a QT_*_LIB macro, so a target
# linking more of Qt than QtCore can use it; QtTest's headers do and stay out, and so do
# QGuiApplication and QApplication, which give qApp another meaning.
set(ZV_PCH_HEADERS
    <QtCore/QtCore> <QtCore/QBuffer> <QtCore/QByteArray> <QtCore/QByteArrayMatcher> <QtCore/QCoreApplication>
    <QtCore/QDataStream> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QDirIterator>
    <QtCore/QElapsedTimer> <QtCore/QEventLoop> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QList>
    <QtCore/QMap> <QtCore/QMimeData> <QtCore/QObject> <QtCore/QPair> <QtCore/QParallelAnimationGroup>
    <QtCore/QPoint> <QtCore/QPointF> <QtCore/QPointer> <QtCore/QProcess> <QtCore/QPropertyAnimation>
    <QtCore/QRandomGenerator> <QtCore/QRect> <QtCore/QRegularExpression> <QtCore/QSaveFile> <QtCore/QSet>
    <QtCore/QStandardPaths> <QtCore/QString> <QtCore/QStringList> <QtCore/QStringView> <QtCore/QTemporaryDir>
    <QtCore/QTextCodec> <QtCore/QThread> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QUuid> <QtCore/QVector>
    <QtCore/QtEndian> <QtCore/QtGlobal>
    <QtGui/QBrush> <QtGui/QClipboard> <QtGui/QColor> <QtGui/QCursor> <QtGui/QFont>
    <QtGui/QIcon> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPen>
    <QtGui/QPixmap> <QtGui/QTextBlock> <QtGui/QTextCursor> <QtGui/QTextDocument> <QtGui/QTextList>
    <QtNetwork/QAbstractSocket> <QtNetwork/QHostAddress> <QtNetwork/QTcpServer> <QtNetwork/QTcpSocket>
    <QtWidgets/QAction> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
    <QtWidgets/QDateEdit> <QtWidgets/QDialog> <QtWidgets/QDoubleSpinBox> <QtWidgets/QFrame>
    <QtWidgets/QGraphicsItem> <QtWidgets/QGraphicsLineItem> <QtWidgets/QGraphicsPixmapItem>
    <QtWidgets/QGraphicsProxyWidget> <QtWidgets/QGraphicsRectItem> <QtWidgets/QGraphicsScene>
    <QtWidgets/QGraphicsSceneContextMenuEvent> <QtWidgets/QGraphicsSceneDragDropEvent>
    <QtWidgets/QGraphicsSceneHoverEvent> <QtWidgets/QGraphicsSceneMouseEvent>
    <QtWidgets/QGraphicsSimpleTextItem> <QtWidgets/QGraphicsView> <QtWidgets/QGridLayout>
    <QtWidgets/QGroupBox> <QtWidgets/QHBoxLayout> <QtWidgets/QHeaderView> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QListWidget> <QtWidgets/QMenu> <QtWidgets/QMenuBar>
    <QtWidgets/QPlainTextEdit> <QtWidgets/QProgressBar> <QtWidgets/QPushButton> <QtWidgets/QRadioButton>
    <QtWidgets/QScrollArea> <QtWidgets/QScrollBar> <QtWidgets/QSpinBox> <QtWidgets/QStackedWidget>
    <QtWidgets/QTabWidget> <QtWidgets/QTableWidget> <QtWidgets/QTextBrowser> <QtWidgets/QTextEdit>
    <QtWidgets/QTimeEdit> <QtWidgets/QTreeWidget> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
if(ZV_PCH)
    file(WRITE ${CMAKE_BINARY_DIR}/zv_pch.cpp "")
    add_library(zv_pch OBJECT ${CMAKE_BINARY_DIR}/zv_pch.cpp)
    set_target_properties(zv_pch PROPERTIES AUTOMOC OFF)
    target_link_libraries(zv_pch PRIVATE Qt5::Core)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Without its time stamp the compiler cache can reuse what depends on it.
        target_compile_options(zv_pch PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    target_precompile_headers(zv_pch PRIVATE ${ZV_PCH_HEADERS})
endif()
# True in <out> when target links Qt, itself or through the project's libraries it links: only such a
# target has the include paths and QT_CORE_LIB that the header needs.
function(zv_links_qt target out)
    set(seen ${target})
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        set(links)
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(more ${current} ${property})
            if(more)
                list(APPEND links ${more})
            endif()
        endforeach()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(link MATCHES "^Qt5::")
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
            if(TARGET ${link} AND NOT link IN_LIST seen)
                get_target_property(imported ${link} IMPORTED)
                if(NOT imported)
                    list(APPEND seen ${link})
                    list(APPEND queue ${link})
                endif()
            endif()
        endforeach()
    endwhile()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# Whether a header of the target that AUTOMOC reads declares a Qt object: a listed header, or one
# beside a listed source under the source's name. A header that cannot be read (generated, or named by
# a generator expression) counts as one that does.
function(zv_declares_qt_objects target out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        set(headers)
        if(path MATCHES "\\.(h|hpp)$")
            if(NOT EXISTS ${path})
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
            set(headers ${path})
        elseif(path MATCHES "\\.(cpp|cc|cxx)$")
            string(REGEX REPLACE "\\.[^.]+$" "" base ${path})
            foreach(suffix .h .hpp)
                if(EXISTS ${base}${suffix})
                    list(APPEND headers ${base}${suffix})
                endif()
            endforeach()
        endif()
        foreach(header IN LISTS headers)
            file(STRINGS ${header} declared REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
            if(declared)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

function(zv_use_pch dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        # A target instrumented apart (the fuzz targets) cannot load a header parsed without it.
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           AND NOT target STREQUAL "zv_pch" AND NOT own AND NOT reused AND NOT options MATCHES "(^|;)-fsanitize=fuzzer(;|$)")
            zv_links_qt(${target} links_qt)
        else()
            set(links_qt FALSE)
        endif()
        if(links_qt)
            target_precompile_headers(${target} REUSE_FROM zv_pch)
            # A target none of whose headers (listed, or beside a listed source under its name)
            # declares a Qt object has its moc output included by its sources (a test's "x.moc"),
            # which leaves its own moc source empty: loading the header there costs more than the
            # file, about a second of processor time each.
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                zv_declares_qt_objects(${target} declares)
            endif()
            if(automoc AND NOT declares)
                get_target_property(binary_dir ${target} BINARY_DIR)
                set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        zv_use_pch(${subdir})
    endforeach()
endfunction()

# Tests with a display of their own run under scripts/xvfb-test.sh, which takes the xvfb-run options
# they use (-a, -s): Xvfb picks a free display itself, where xvfb-run -a races other runs for a number.
# Set here, it is what each folder's find_program(ZV_XVFB_RUN xvfb-run) finds.
find_program(ZV_XVFB Xvfb)
if(ZV_XVFB)
    set(ZV_XVFB_RUN ${CMAKE_SOURCE_DIR}/scripts/xvfb-test.sh CACHE FILEPATH "runs a test under an Xvfb of its own" FORCE)
endif()

# zv_add_xvfb_run(<name> <test program> <label> [test functions...]): a test program run again, or some
# of its functions, on the xcb platform under an X server of its own, where there is one.
function(zv_add_xvfb_run name program label)
    if(ZV_XVFB_RUN)
        add_test(NAME ${name} COMMAND ${ZV_XVFB_RUN} -a $<TARGET_FILE:${program}> ${ARGN})
        set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS ${label}
            ENVIRONMENT "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=0")
    endif()
endfunction()

# zv_add_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV K=V ...] [TIMEOUT s] [SERIAL]
#              [DISPLAY [SCREEN WxHxD]])
# SERIAL: the test needs something of the machine's that others share, so ctest runs it alone.
# DISPLAY: the test runs on the xcb platform under an X server of its own (ZV_XVFB_RUN) where there is
# one, else offscreen.
function(zv_add_qtest name)
    cmake_parse_arguments(ARG "SERIAL;DISPLAY" "TIMEOUT;SCREEN" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set(platform offscreen)
    if(ARG_DISPLAY AND ZV_XVFB_RUN)
        set(platform xcb)
        set(screen)
        if(ARG_SCREEN)
            set(screen -s "-screen 0 ${ARG_SCREEN}")
        endif()
        add_test(NAME ${name} COMMAND ${ZV_XVFB_RUN} -a ${screen} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # Qt Test's own watchdog ends one test function after 300 s; a suite given longer runs its
    # longest function within the same bound, so that a busy machine meets ctest's limit, not Qt's.
    math(EXPR function_timeout_ms "${ARG_TIMEOUT} * 1000")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};ASAN_OPTIONS=detect_leaks=0;QTEST_FUNCTION_TIMEOUT=${function_timeout_ms};${ARG_ENV}")
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()

# zv_add_missing_tool_test(<name> <tool>): stands for a test that cannot be registered without the tool:
# ctest counts it as skipped (77) and says why; under the test command (ZV_REQUIRE_BROWSER=1) it fails.
function(zv_add_missing_tool_test name tool)
    add_test(NAME ${name} COMMAND sh -c
        "echo \"$0 is not installed (scripts/deps.sh installs it): the test is skipped, and fails under the test command\"; [ \"$ZV_REQUIRE_BROWSER\" = 1 ] && exit 1; exit 77"
        ${tool})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# zv_add_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark program, also run once as a smoke test.
function(zv_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin)
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY ZV_BENCHMARKS ${name})
    target_compile_definitions(${name} PRIVATE ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(ZV_TESTS)
        add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.01)
        set_tests_properties(${name}_smoke PROPERTIES LABELS bench TIMEOUT 600
            ENVIRONMENT "ZV_BENCH_SMOKE=1;QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
    endif()
endfunction()

# zv_add_fuzzer(<name> SOURCES ... [LIBS ...]): a libFuzzer target (clang fuzz build only).
function(zv_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_property(GLOBAL APPEND PROPERTY ZV_FUZZERS ${name})
endfunction()
