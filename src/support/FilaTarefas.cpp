/*
 * One worker thread and its callers share the deque, the flags and falha_ under one mutex. One
 * condition variable, notified after each change, wakes both sides. While falha_ holds a task's
 * exception the worker takes nothing more.
 */
#include "support/FilaTarefas.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace sped {

TFilaTarefas::TFilaTarefas(std::size_t maxEmEspera, std::string nome)
    : maxEmEspera_(std::max<std::size_t>(maxEmEspera, 1)), nome_(std::move(nome)) {}

TFilaTarefas::~TFilaTarefas() {
    {
        const std::lock_guard trava(mutex_);
        tarefas_.clear();
        fim_ = true;
    }
    mudou_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TFilaTarefas::Executar(std::function<void()> tarefa) {
    std::unique_lock trava(mutex_);
    // A stored failure also ends the wait, so a full queue never keeps a caller blocked after a
    // task failed.
    mudou_.wait(trava, [&] { return falha_ || tarefas_.size() < maxEmEspera_; });
    LevantarFalha();
    tarefas_.push_back(std::move(tarefa));
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Trabalhar(); });
        if (!nome_.empty()) pthread_setname_np(thread_.native_handle(), nome_.substr(0, 15).c_str());
    }
    trava.unlock();
    mudou_.notify_all();
}

void TFilaTarefas::Aguardar() {
    std::unique_lock trava(mutex_);
    mudou_.wait(trava, [&] { return falha_ || (tarefas_.empty() && !ocupado_); });
    LevantarFalha();
}

void TFilaTarefas::Descartar() {
    std::unique_lock trava(mutex_);
    tarefas_.clear();
    mudou_.wait(trava, [&] { return !ocupado_; });
    falha_ = nullptr;
}

void TFilaTarefas::LevantarFalha() {
    if (!falha_) return;
    // Cleared before raising, so each failure reaches one caller once.
    std::exception_ptr falha = std::exchange(falha_, nullptr);
    std::rethrow_exception(falha);
}

void TFilaTarefas::Trabalhar() {
    std::unique_lock trava(mutex_);
    for (;;) {
        mudou_.wait(trava, [&] { return fim_ || (!tarefas_.empty() && !falha_); });
        if (fim_) return;
        std::function<void()> tarefa = std::move(tarefas_.front());
        tarefas_.pop_front();
        ocupado_ = true;
        // The task runs unlocked, so callers may queue and wait meanwhile.
        trava.unlock();
        mudou_.notify_all();
        std::exception_ptr falha;
        try {
            tarefa();
        } catch (...) {
            falha = std::current_exception();
        }
        // The task and its captures go before ocupado_ clears, so a caller that sees the thread
        // idle finds them destroyed.
        tarefa = nullptr;
        trava.lock();
        ocupado_ = false;
        if (falha) {
            falha_ = falha;
            tarefas_.clear();
        }
        mudou_.notify_all();
    }
}

}  // namespace sped
