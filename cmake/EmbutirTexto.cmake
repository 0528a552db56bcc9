# Writes a C++ source that holds the bytes of ENTRADA as the array NOME, so
# that the program carries the file with it (no file to find at run time).
#   cmake -DENTRADA=file -DSAIDA=out.cpp -DNOME=kNome -P EmbutirTexto.cmake
file(READ ${ENTRADA} conteudo HEX)
string(LENGTH "${conteudo}" digitos)
math(EXPR tamanho "${digitos} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," conteudo "${conteudo}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       conteudo "${conteudo}")
file(WRITE ${SAIDA}.tmp
     "// Generated from ${ENTRADA}; do not edit.\n#include <cstddef>\n\n"
     "extern const unsigned char ${NOME}[];\nextern const std::size_t ${NOME}Tamanho;\n"
     "const unsigned char ${NOME}[] = {\n${conteudo}0x00};\n"
     "const std::size_t ${NOME}Tamanho = ${tamanho};\n")
file(COPY_FILE ${SAIDA}.tmp ${SAIDA} ONLY_IF_DIFFERENT)
file(REMOVE ${SAIDA}.tmp)
