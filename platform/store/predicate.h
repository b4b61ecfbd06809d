#pragma once
// Predicates built in code as values: an attribute compared with a constant, combined with and, or and
// not. A fetch turns them into SQL with every constant bound as a parameter, and evaluates them in
// memory for objects changed since the last save; both follow SQLite's rules: == and != treat nil as a
// value (nil == nil holds, nil != 0 holds), an ordering comparison with nil never holds, numbers
// compare by value, texts by their bytes.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace store {

class Predicate {
public:
    enum class Kind { True, Comparison, And, Or, Not };
    enum class Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    Predicate();  // always true

    static Predicate compare(std::string key, Operator op, ns::Value constant);
    // The common forms: "key == %@", "key != %@", ...
    static Predicate equal(std::string key, ns::Value constant) { return compare(std::move(key), Operator::Equal, std::move(constant)); }
    static Predicate notEqual(std::string key, ns::Value constant) { return compare(std::move(key), Operator::NotEqual, std::move(constant)); }
    static Predicate andPredicate(std::vector<Predicate> subpredicates);  // none: true
    static Predicate orPredicate(std::vector<Predicate> subpredicates);   // none: false
    static Predicate notPredicate(Predicate predicate);

    friend Predicate operator&&(Predicate a, Predicate b) { return andPredicate({std::move(a), std::move(b)}); }
    friend Predicate operator||(Predicate a, Predicate b) { return orPredicate({std::move(a), std::move(b)}); }
    friend Predicate operator!(Predicate a) { return notPredicate(std::move(a)); }

    Kind kind() const { return node_->kind; }
    const std::string& key() const { return node_->key; }
    Operator op() const { return node_->op; }
    const ns::Value& constant() const { return node_->constant; }
    const std::vector<Predicate>& subpredicates() const { return node_->subpredicates; }

    // For logs and tests: isDeletePending == 0, (a == 1 AND NOT b < 2).
    std::string predicateFormat() const;

private:
    struct Node {
        Kind kind = Kind::True;
        std::string key;
        Operator op = Operator::Equal;
        ns::Value constant;
        std::vector<Predicate> subpredicates;
    };
    explicit Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

const char* operatorSymbol(Predicate::Operator op);

}  // namespace store
