# Read by CTest before it starts the tests: the language and time zone every test program starts
# in, whatever the machine's or the caller's. It cannot wait for the program's main: Qt reads the
# locale while its libraries load. A test that needs another sets it itself.
set(ENV{LANG} C.UTF-8)
set(ENV{TZ} Etc/UTC)
foreach(name LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_PAPER LC_NAME
        LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION)
    unset(ENV{${name}})
endforeach()
