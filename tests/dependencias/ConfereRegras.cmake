cmake_minimum_required(VERSION 3.25)
# The dependency check stops the configuration for what it must, and only for
# that: each case configures the small build in casos/ and compares the outcome.
#   cmake -DCASOS=DIR -DPASTA=WORK_DIR -DGERADOR=GENERATOR -P ConfereRegras.cmake
set(casos
    "certo|"
    "transitiva|topo não pode depender de base"
    "outra_pasta|meio não pode depender de folha"
    "apelido|topo não pode depender de base"
    "sem_regra|A biblioteca nova não tem regra de dependências"
    "inexistente|A regra de dependências de meio cita fantasma, biblioteca que não existe"
    "opcional_ligada|A regra de dependências de base cita janela, biblioteca que não existe")
set(falhas 0)
foreach(c ${casos})
  string(REPLACE "|" ";" partes "${c}")
  list(GET partes 0 caso)
  list(LENGTH partes n)
  set(esperado)
  if(n GREATER 1)
    list(GET partes 1 esperado)
  endif()
  set(opcoes -DCASO=${caso})
  if(caso STREQUAL "opcional_ligada")
    list(APPEND opcoes -DCOM_JANELA=ON)
  endif()
  file(REMOVE_RECURSE ${PASTA}/${caso})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CASOS} -B ${PASTA}/${caso} -G ${GERADOR} ${opcoes}
                  RESULT_VARIABLE status OUTPUT_VARIABLE saida ERROR_VARIABLE erros)
  if(esperado)
    string(FIND "${erros}" "${esperado}" onde)
    if(status EQUAL 0 OR onde EQUAL -1)
      message("${caso}: esperava a falha \"${esperado}\"; saída ${status}:\n${erros}")
      math(EXPR falhas "${falhas} + 1")
    else()
      message("${caso}: recusado como esperado")
    endif()
  elseif(NOT status EQUAL 0)
    message("${caso}: esperava sucesso; saída ${status}:\n${erros}")
    math(EXPR falhas "${falhas} + 1")
  else()
    message("${caso}: aceito como esperado")
  endif()
endforeach()
if(falhas GREATER 0)
  message(FATAL_ERROR "${falhas} caso(s) com resultado errado")
endif()
