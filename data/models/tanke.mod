// Begge vandstande ‘ndrer sig i samme RK4: A mister, hvad B f†r.
HA, HB := RK4(-KA * HA, KA * HA - KB * HB, T)
T := T + DT
