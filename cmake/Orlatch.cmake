# Shared settings for every target of ours.

set(ORLATCH_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # libstdc++ 12's std::stable_sort calls its own deprecated get_temporary_buffer, which Clang
    # reports at every caller; GCC still reports our own uses.
    list(APPEND ORLATCH_WARNINGS -Wno-deprecated-declarations)
endif()
# The tree is kept free of warnings: one in our code fails the build, as it does the test
# command's Clang build. Off only for a compiler other than Debian's, whose new warnings are not ours yet.
option(ORLATCH_WARNINGS_AS_ERRORS "A compiler warning in our code fails the build" ON)
if(ORLATCH_WARNINGS_AS_ERRORS)
    list(APPEND ORLATCH_WARNINGS -Werror)
endif()

# Coroutines are on for every target, so that all of them share one set of flags and with it
# one precompiled header. Here only, not through QCoro's macro: that gives Clang -fcoroutines-ts,
# which Clang no longer knows; its C++20 mode has them on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fcoroutines)
endif()

# Qt's own headers are compiled once, in orlatch_base, and reused by every library; the tests
# reuse theirs, with GoogleTest in it, from their support library.
set(ORLATCH_QT_PCH <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
    <QtCore/QDateTime> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument>
    <QtCore/QFile> <QtCore/QDir> <QtCore/QObject> <optional> <vector> <functional>)

function(orlatch_target_defaults target)
    target_compile_options(${target} PRIVATE ${ORLATCH_WARNINGS})
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
    orlatch_moc_where_needed(${target})
endfunction()

# AUTOMOC gives every target a file of its own for the moc output of its headers, compiled
# with the precompiled header even when it is empty: a second each for most test programs. A
# target none of whose files declares a Qt object goes without AUTOMOC; one that declares them
# only in its sources (which include their own moc output) compiles that file without the
# header. The files looked at are the sources and the headers beside them, as AUTOMOC reads.
function(orlatch_moc_where_needed target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(in_sources OFF)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE file)
        cmake_path(REPLACE_EXTENSION file LAST_ONLY .h OUTPUT_VARIABLE header)
        foreach(candidate IN ITEMS ${file} ${header})
            if(NOT EXISTS ${candidate})
                continue()
            endif()
            file(STRINGS ${candidate} declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            if(declares AND candidate MATCHES "\\.h$")
                return()
            elseif(declares)
                set(in_sources ON)
            endif()
        endforeach()
    endforeach()
    if(in_sources)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    else()
        set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
endfunction()

# orlatch_add_library(<name> SOURCES ... [LINKS ...] [OWN_PCH]): one static library per source folder.
# OWN_PCH: the target's flags differ from the others' (a package's defines), so the shared
# precompiled header would be refused; it compiles its own.
function(orlatch_add_library name)
    cmake_parse_arguments(arg "OWN_PCH" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
    add_library(${name} STATIC ${arg_SOURCES})
    orlatch_target_defaults(${name})
    if(name STREQUAL "orlatch_base" OR arg_OWN_PCH)
        target_precompile_headers(${name} PRIVATE ${ORLATCH_QT_PCH})
    else()
        target_precompile_headers(${name} REUSE_FROM orlatch_base)
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE ${arg_PRIVATE_LINKS})
endfunction()

# orlatch_own_sources(<target> <source>...): our own sources in a QML module's target, whose
# other files are Qt's generated code, built without our warnings. Ours keep them; CMake leaves
# a file with options of its own out of its batches, so with more than one such file they
# compile in batches of our own instead of each alone (each reads Qt Quick's headers anew).
function(orlatch_own_sources target)
    set(files)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.cpp$")
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE full)
            list(APPEND files ${full})
        endif()
    endforeach()
    list(LENGTH files count)
    if(NOT ORLATCH_UNITY_BUILD OR count LESS 2)
        set_source_files_properties(${files} PROPERTIES COMPILE_OPTIONS "${ORLATCH_WARNINGS}")
        return()
    endif()
    # The files stay the target's sources (AUTOMOC and the QML type registration read them
    # there), compiled only through their batch.
    set_source_files_properties(${files} PROPERTIES HEADER_FILE_ONLY ON)
    set(batch 0)
    foreach(first RANGE 0 ${count} ${CMAKE_UNITY_BUILD_BATCH_SIZE})
        if(first EQUAL count)
            break()
        endif()
        list(SUBLIST files ${first} ${CMAKE_UNITY_BUILD_BATCH_SIZE} part)
        set(code "/* generated by cmake/Orlatch.cmake: our own sources of ${target} */\n")
        foreach(file IN LISTS part)
            string(APPEND code "#include \"${file}\"\n")
        endforeach()
        set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_own_${batch}.cpp)
        file(CONFIGURE OUTPUT ${out} CONTENT "${code}" @ONLY)
        target_sources(${target} PRIVATE ${out})
        set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS "${ORLATCH_WARNINGS}" SKIP_AUTOGEN ON)
        math(EXPR batch "${batch} + 1")
    endforeach()
endfunction()
