#pragma once
// Work handed to a thread of its own, run in the order given while the caller
// goes on. The queue is bounded: the caller waits while it is full, so what
// waits to run never grows beyond the bound.
//
// A task that lets an exception out stops the queue: the tasks queued after
// it are dropped, not run, and the exception is raised in the caller at its
// next Executar or Aguardar (once). When it reaches the caller the thread is
// idle, so the caller may touch what the tasks use.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sped {

class TFilaTarefas {
public:
    // `nome` names the thread for debuggers and process listings (15
    // characters at most are kept).
    TFilaTarefas(std::size_t maxEmEspera, std::string nome);
    // Drops the tasks not started and waits for the one running.
    ~TFilaTarefas();
    TFilaTarefas(const TFilaTarefas&) = delete;
    TFilaTarefas& operator=(const TFilaTarefas&) = delete;

    // Queues a task, waiting while `maxEmEspera` wait to run; first raises
    // the failure of an earlier task, if any.
    void Executar(std::function<void()> tarefa);
    // Waits until every task queued has run; raises the failure of one.
    void Aguardar();
    // Drops the tasks not started, waits for the one running and forgets a
    // failure. The thread is idle when it returns.
    void Descartar();

private:
    void Trabalhar();
    // With the lock held: raises and forgets the failure.
    void LevantarFalha();

    const std::size_t maxEmEspera_;
    const std::string nome_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::function<void()>> tarefas_;
    bool ocupado_ = false;  // a task is running
    bool fim_ = false;
    std::exception_ptr falha_;
    std::thread thread_;  // started with the first task
};

}  // namespace sped
