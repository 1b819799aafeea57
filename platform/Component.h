// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

// A component is deleted by its owner; one deleted early leaves its owner's list.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }

    // Deletes the component and everything it owns.
    void Free() { delete this; }

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    QString name_;
};
