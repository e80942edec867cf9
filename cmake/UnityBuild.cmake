# Unity builds: each target's sources compile in batches, so the Qt, GoogleTest and coroutine
# templates are instantiated once a batch instead of once a file. Files whose file-local names
# clash with another file of their batch compile alone; they are listed here, relative to the
# project.
set(ORLATCH_UNITY_ALONE
    tests/library/MarkTest.cpp
    src/captions/CaptionWindow.cpp
    src/platform/screen/VideoMerge.cpp
    src/platform/video/VideoFrameReader.cpp
    src/library/TranscriptSegment.cpp
)

function(orlatch_unity_alone_in dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        if(NOT sources)
            continue()
        endif()
        get_target_property(target_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} OUTPUT_VARIABLE full)
            cmake_path(RELATIVE_PATH full BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
            if(relative IN_LIST ORLATCH_UNITY_ALONE)
                set_source_files_properties(${full} TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        orlatch_unity_alone_in(${subdir})
    endforeach()
endfunction()
