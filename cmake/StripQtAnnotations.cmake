# cmake -DFILE=generated_adaptor.h -P StripQtAnnotations.cmake
#
# The generated adaptor embeds the interface description that clients read
# by introspection; the Qt type notes added for the generator leave it.
file(READ ${FILE} text)
string(REGEX REPLACE
    "\"[ ]*<annotation value=\\\\\"[^\"]*\\\\\" name=\\\\\"org\\.qtproject\\.QtDBus\\.QtTypeName[^\"]*\\\\\"/>\\\\n\"\n"
    "" stripped "${text}")
if(NOT stripped STREQUAL text)
    file(WRITE ${FILE} "${stripped}")
endif()
