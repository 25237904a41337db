# Writes a C++ source that defines the bytes of INPUT as `extern const unsigned char SYMBOL[]`.
# Run as a script: cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P VLEmbedFile.cmake
file(READ ${INPUT} _hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " _bytes "${_bytes}")
file(WRITE ${OUTPUT}.tmp
    "// Generated from ${INPUT}; do not edit.\n"
    "alignas(16) extern const unsigned char ${SYMBOL}[] = {\n    ${_bytes}\n};\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
