// What the object graph asks of the objects its nodes stand for: withdrawing an object from its own
// table when its node is deleted with it.
#pragma once

// Withdraws the object from its finder's table (its points leave the point registry); a kind without a
// table is a fatal stop.
void Mocg_WithdrawObject(int kind, int index);
