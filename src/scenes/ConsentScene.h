#pragma once
namespace engine {
class Engine;
}

// Scene index 0: the country look-up view and the consent question.
void buildConsentScene(engine::Engine& e);
