# Writes the licence notices of what the programs link and use at run time, from the
# copyright files of the Debian packages that install them on this machine:
#
#   cmake -DBINARIES=<a|b> -DLOADED=<x|y> -DPACKAGES=<p|q> -DARCH=<multiarch> -DEXTRA=<file> -DOUTPUT=<file>
#         -P Acknowledgements.cmake
#
# BINARIES: the programs whose linked libraries count; LOADED: the sonames of libraries they
# load on first use instead of linking (cmake/LazyLibraries.cmake); PACKAGES: packages loaded or run
# at run time (QML modules, plugins, speech and text data, helper programs); EXTRA: a
# notice of something no package installs. Packages whose copyright files are the same
# text share one notice.

# Lists come joined by "|": a ";" would not survive the command line.
string(REPLACE "|" ";" BINARIES "${BINARIES}")
string(REPLACE "|" ";" PACKAGES "${PACKAGES}")
string(REPLACE "|" ";" LOADED "${LOADED}")

set(libraries)
foreach(binary IN LISTS BINARIES)
    execute_process(COMMAND readelf --dynamic --wide ${binary}
                    OUTPUT_VARIABLE dynamic RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "acknowledgements: readelf could not read ${binary}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" needed "${dynamic}")
    foreach(entry IN LISTS needed)
        string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" soname "${entry}")
        list(APPEND libraries "*/${ARCH}/${soname}")
    endforeach()
endforeach()
foreach(soname IN LISTS LOADED)
    list(APPEND libraries "*/${ARCH}/${soname}")
endforeach()
list(REMOVE_DUPLICATES libraries)

# Which package installs each library ("libqt6core6:amd64: /usr/lib/…/libQt6Core.so.6").
set(packages ${PACKAGES})
if(libraries)
    execute_process(COMMAND dpkg-query --search ${libraries}
                    OUTPUT_VARIABLE owners RESULT_VARIABLE status ERROR_VARIABLE missing)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "acknowledgements: a linked library belongs to no package: ${missing}")
    endif()
    string(REPLACE "\n" ";" owners "${owners}")
    foreach(line IN LISTS owners)
        if(line MATCHES "^([^:, ]+)")
            list(APPEND packages ${CMAKE_MATCH_1})
        endif()
    endforeach()
endif()
list(REMOVE_DUPLICATES packages)
list(SORT packages)

execute_process(COMMAND dpkg-query --show "--showformat=\${Package}\t\${source:Package}\t\${Version}\n" ${packages}
                OUTPUT_VARIABLE described RESULT_VARIABLE status ERROR_VARIABLE missing)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "acknowledgements: a package is not installed: ${missing}")
endif()
string(REPLACE "\n" ";" described "${described}")

# Notices in order of first appearance, each with the packages that carry it.
set(digests)
foreach(line IN LISTS described)
    if(NOT line MATCHES "^([^\t]+)\t([^\t]*)\t(.*)$")
        continue()
    endif()
    set(package ${CMAKE_MATCH_1})
    set(source ${CMAKE_MATCH_2})
    set(version ${CMAKE_MATCH_3})
    set(file /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "acknowledgements: ${package} has no ${file}")
    endif()
    file(READ ${file} text)
    string(SHA256 digest "${text}")
    if(NOT DEFINED notice_${digest})
        list(APPEND digests ${digest})
        set(notice_${digest} "${text}")
        set(names_${digest})
        set(sources_${digest})
    endif()
    list(APPEND names_${digest} ${package})
    list(APPEND sources_${digest} "${source} ${version}")
endforeach()

set(out "Orlatch uses the open-source software below. Each notice is the\n")
string(APPEND out "copyright file of the Debian package that installs the software on\n")
string(APPEND out "this computer, as the build found it.\n")
foreach(digest IN LISTS digests)
    list(REMOVE_DUPLICATES sources_${digest})
    list(JOIN names_${digest} ", " names)
    list(JOIN sources_${digest} ", " sources)
    string(APPEND out "\n\n==== ${names} (${sources}) ====\n\n${notice_${digest}}")
endforeach()
if(EXTRA)
    file(READ ${EXTRA} extra)
    string(APPEND out "\n\n${extra}")
endif()

file(WRITE ${OUTPUT}.new "${out}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
